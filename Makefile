# make demo  - builds in Release and runs the programs on the shipped examples
# make test  - builds and runs every test through CTest
# make bench - performance figures of the three programs
# make asan-test - the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build demo test asan-test bench clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS)

demo: build
	bash examples/demo.sh build

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

asan-test:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Runs every program on generated workloads as its own process: median time,
# throughput and peak memory per workload.
bench: build
	./build/bench/vexa_bench build/programs

clean:
	rm -rf build build-asan
