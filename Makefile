# Velotra: set-up, build, tests, demo, benchmarks and fuzzing.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup build test test-normal test-install test-asan test-tsan demo bench fuzz clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A host outside the tree, built against `cmake --install` into a temporary prefix, and run.
test-install: build
	bash scripts/install-host.sh $(BUILD)

# Each source compiles on its own here (no unity batches), so that a source
# that misses an include fails in CI. clang builds it, so the suite runs under
# a second compiler's sanitizers (its front end alone is no faster than gcc's:
# 0.86 to 1.00 times gcc's time on four of the kit's sources).
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVELOTRA_SANITIZE=ON -DVELOTRA_EXAMPLES=OFF -DVELOTRA_TEST_PER_PROGRAM=ON -DVELOTRA_UNITY=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The suite under ThreadSanitizer. Not part of `make test` (CI's time budget):
# run it after touching threads. The suppressions cover the uninstrumented
# system HTTP test-server library only.
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELOTRA_SANITIZE_THREAD=ON -DVELOTRA_EXAMPLES=OFF -DVELOTRA_TEST_PER_PROGRAM=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS="suppressions=$(CURDIR)/testing/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
		ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS)

# The whole suite twice (a normal build and an ASan + UBSan build), and the
# installed kit; each part runs whatever the others did, and the last line
# says what passed or what failed.
test: setup
	@bash scripts/test-all.sh "$(MAKE)"

# Only what the demo runs, the demo host and the stand-in server, and what
# `cmake --install $(BUILD)` installs (the shared libraries, linked from the
# objects the demo's libraries are made of), so installing right after works;
# `make build` and `make test` build the rest, the test programs included.
demo: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target velotra-demo velotra-standin-server velotra-installed
	bash scripts/demo.sh $(BUILD)

bench: setup
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELOTRA_BENCH=ON -DVELOTRA_TESTS=OFF -DVELOTRA_EXAMPLES=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash scripts/bench.sh $(BENCH_BUILD)

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVELOTRA_FUZZ=ON -DVELOTRA_TESTS=OFF -DVELOTRA_EXAMPLES=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/fuzz.sh $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
