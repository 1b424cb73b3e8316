MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test example bench clean sanitize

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

# Lines per second and peak memory at 25,000 and 200,000 lines, and the ratio
# to 64tass when it is installed (see bench/bench.py).
bench: build
	python3 bench/bench.py --asm816 $(BUILD)/asm816

sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DASM816_SANITIZE=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-sanitize
