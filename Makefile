MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test example clean sanitize fuzz

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Assembles the bundled sample program and shows what it produced.
example: build
	rm -rf $(BUILD)/example && mkdir -p $(BUILD)/example
	cp examples/hello.s $(BUILD)/example/
	$(BUILD)/asm816 -V $(BUILD)/example/hello.s
	@echo "--- files written:"; ls -l $(BUILD)/example
	@echo "--- object bytes:"; od -An -tx1 $(BUILD)/example/hello
	@echo "--- listing:"; cat $(BUILD)/example/hello_Output.txt

sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DASM816_SANITIZE=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Fuzzes a source and a link file for FUZZ_SECONDS each, side by side, on a
# sanitizer build made with clang (see fuzz/run.sh).
FUZZ_SECONDS ?= 120
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash fuzz/run.sh

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
