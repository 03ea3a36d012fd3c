# make run ARGS="notes.txt"   build qom and start it with those arguments
# make test                   build and run every test
# make bench                  build and run the benchmarks
# make windows                cross-build the Windows programs
BUILD ?= build
ARGS ?=

.PHONY: run build test windows bench clean

run:
	@BUILD=$(BUILD) scripts/run.sh $(ARGS)

build:
	@scripts/deps.sh run
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --target qom

test:
	@scripts/test.sh

windows:
	@scripts/build-windows.sh

bench:
	@scripts/deps.sh bench
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) --target bench

clean:
	rm -rf build build-asan build-win32-i686 build-win32-x64
