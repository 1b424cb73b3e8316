MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all build test example bench install clean sanitize fuzz

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@if [ "$$(cat $(BUILD)/tests_built.txt)" != 1 ]; then \
	  echo "make test: the tests were not built because GoogleTest was not found;"; \
	  echo "install it (Debian: apt-get install libgtest-dev) and run make test again."; \
	  exit 1; \
	fi
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Assembles the bundled sample program and shows what it produced. The build
# is quiet: its log is shown only when it fails.
example:
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >$(BUILD)/example-build.log 2>&1 && \
	  cmake --build $(BUILD) -j $(JOBS) --target asm816 >>$(BUILD)/example-build.log 2>&1 || \
	  { cat $(BUILD)/example-build.log; exit 1; }
	@rm -rf $(BUILD)/example && mkdir -p $(BUILD)/example
	@cp examples/hello.s $(BUILD)/example/
	@$(BUILD)/asm816 -V $(BUILD)/example/hello.s
	@echo "--- files written:"; ls -l $(BUILD)/example
	@echo "--- object bytes:"; od -An -tx1 $(BUILD)/example/hello
	@echo "--- listing:"; cat $(BUILD)/example/hello_Output.txt

# Lines per second and peak memory at 25,000 and 200,000 lines, and the ratio
# to 64tass when it is installed (see bench/bench.py).
bench: build
	python3 bench/bench.py --asm816 $(BUILD)/asm816

# Installs bin/asm816 and share/man/man1/asm816.1 under PREFIX.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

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
