# make run   - set up, build and start the editor
# make test  - set up, build and run every test (offscreen)
# make bench - build in Release and print each benchmark's ratio
# make server - run the community server in the foreground (SERVER_ARGS=...)
BUILD_DIR ?= build
BENCH_DIR ?= build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run server test bench screenshot clean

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

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DMAPPER_BUILD_TESTS=OFF -DMAPPER_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run-benchmarks $(BENCH_DIR)

screenshot: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/make_screenshots docs

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
