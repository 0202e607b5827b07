# make run   - set up, build and start the editor
# make test  - set up, build and run every test (offscreen)
# make bench - build in Release and print each benchmark's ratio
# make server - run the community server in the foreground (SERVER_ARGS=...)
# make test-asan - the whole suite built with ASan + UBSan (leaks on)
# make fuzz  - build the fuzz targets (clang, libFuzzer) and run each for FUZZ_SECONDS
# make soak  - kill a saving process at random moments SOAK_KILLS times (not in CI)
BUILD_DIR ?= build
BENCH_DIR ?= build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_KILLS ?= 1000
# Any undefined behaviour stops the program, so a test or a fuzzer fails on it.
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1
# Line tables are all a sanitizer's report needs, and build in far less time.
SANITIZE_DEBUG = -DCMAKE_CXX_FLAGS_DEBUG=-g1
# Leaks count as failures; Qt, libplist and the rest of the system run
# uninstrumented and need no suppressions.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

.PHONY: all deps configure build run server test test-asan fuzz soak bench screenshot clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ "$$(uname)" != "Darwin" ] && [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "No display found: run it under a virtual one with 'xvfb-run -a make run'."; exit 1; fi
	scripts/run-editor $(BUILD_DIR)

SERVER_ARGS ?=
server: build
	$(BUILD_DIR)/corvessa-cloud $(SERVER_ARGS)

test: build
	scripts/run-tests $(BUILD_DIR)

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug $(SANITIZE_DEBUG) "-DCMAKE_CXX_FLAGS=$(SANITIZE)"
	cmake --build $(ASAN_DIR) -j $(JOBS)
	$(SANITIZER_ENV) scripts/run-tests $(ASAN_DIR)

# Only the libraries the fuzz targets link are built: no tests, no windows.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug $(SANITIZE_DEBUG) -DCMAKE_CXX_COMPILER=clang++ \
	  -DMAPPER_BUILD_TESTS=OFF -DMAPPER_BUILD_FUZZ=ON \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE) -fsanitize=fuzzer-no-link"
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz $(FUZZ_DIR)

# Ends with "soak: K kills, C corrupt"; fails unless nothing was corrupt.
soak: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target save_loop soak_kills
	$(BUILD_DIR)/tests/soak_kills $(BUILD_DIR)/tests/save_loop $(SOAK_KILLS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DMAPPER_BUILD_TESTS=OFF -DMAPPER_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run-benchmarks $(BENCH_DIR)

screenshot: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/make_screenshots docs

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(ASAN_DIR) $(FUZZ_DIR)
