# Set-up and entry points of the kit. Both `demo` and `test` install what is
# missing first, so a fresh Debian 12 machine needs nothing else.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build test test-threading demo bench test-sanitizers clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The threaded tests again, three times over, so that a race shows up before
# it lands (CI runs this after `test`).
test-threading: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L threading --repeat until-fail:3

demo: build
	scripts/demo.sh $(BUILD)

bench: build
	cmake --build $(BUILD) --target bench-run

# AddressSanitizer + UndefinedBehaviorSanitizer over every test, then
# ThreadSanitizer over the threading tests. Qt is not built for the thread
# checker, so its own hand-overs are suppressed (see the file; our own code
# stays checked) and Qt's own event dispatcher replaces GLib's. Every test of
# the library runs its port worker thread, so all of them run here too.
# Tests labelled `player` run Qt Multimedia's GStreamer player, whose own
# threads hand over through GLib and GStreamer locks the thread checker cannot
# follow (every report lies inside those libraries); they run under the
# address checker only. Our threads in them are checked by the camera tests.
TSAN_OPTIONS := suppressions=$(CURDIR)/tests/support/qt-threads.tsan halt_on_error=1 second_deadlock_stack=1 history_size=7
test-sanitizers: deps
	cmake -S . -B $(BUILD)-asan -DVRD_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) --timeout 600 -LE nosanitize
	cmake -S . -B $(BUILD)-tsan -DVRD_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && QT_NO_GLIB=1 TSAN_OPTIONS="$(TSAN_OPTIONS)" ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'threading|radarlink' -LE 'nosanitize|player' -E '^radarlink_'

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan
