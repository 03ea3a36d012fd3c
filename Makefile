# make run ARGS="notes.txt"   build qom and start it with those arguments
# make test                   build and run every test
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
	@scripts/deps.sh test
	@scripts/build-windows.sh

bench: build
	@cmake --build $(BUILD)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	@python3 bench/terminal_bytes.py $(BUILD)/qom
	@python3 bench/paste.py $(BUILD)/qom
	@python3 bench/compare.py --qom $(BUILD)/qom

clean:
	rm -rf build build-asan build-win32-i686 build-win32-x64
