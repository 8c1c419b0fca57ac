# make demo  - builds the four programs (Release) and runs them on the shipped examples
# make test  - builds and runs every test through CTest
# make install PREFIX=/usr/local - installs the programs and their manual pages
# make bench - performance figures of the three programs (see the README)
# make asan-test - the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz  - builds the fuzz targets with clang and runs each for FUZZ_SECONDS (default 60)
# make corpus - how much of the code of the real programs in CORPUS (../shared/corpus) the disassembler finds
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
PROGRAMS = Z80_VEXADIS Z80_VEXA Z80_NUMO Z80_ZILOG

.PHONY: all build programs demo test install asan-test bench fuzz corpus clean

all: build

build:
	bash scripts/install-deps.sh
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=ON >/dev/null
	cmake --build build -j $(JOBS)

# Only the programs: no tests, no GoogleTest. The build's own lines go to a
# log that is shown only when the build fails.
programs:
	@bash scripts/install-deps.sh programs
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF >/dev/null
	@echo "building $(PROGRAMS) in build/programs ..."
	@cmake --build build -j $(JOBS) --target $(PROGRAMS) -- --no-print-directory >build/programs.log 2>&1 \
	  || { cat build/programs.log; exit 1; }

demo: programs
	@bash examples/demo.sh build

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

install: programs
	cmake --install build --prefix "$(PREFIX)"

asan-test:
	bash scripts/install-deps.sh
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets over whole runs in memory, in their own clang build;
# FUZZ_TARGETS picks some of them (e.g. FUZZ_TARGETS="zilog_source").
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz:
	bash scripts/install-deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON -DVEXA_TESTS=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Runs every program on generated workloads as its own process (median wall
# and processor time, throughput, peak memory) and in-process, BENCH_RUNS
# times per workload, with the peers (other disassemblers, sed, cat) in turn
# on the same inputs, and on the real programs of CORPUS repeated to 64 KiB.
# Builds only the programs and the driver; a peer that cannot be installed
# is skipped.
BENCH_RUNS ?= 11
CORPUS ?= ../shared/corpus
bench:
	-bash scripts/install-deps.sh bench
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS) --target Z80_VEXADIS Z80_VEXA Z80_NUMO vexa_bench
	./build/bench/vexa_bench build/programs $(BENCH_RUNS) $(CORPUS)

# Area detection alone, with the corpus's entry points, and with the deeper
# analysis: the share of each program's code found and of its data shown as
# code (scripts/corpus.py).
corpus:
	@bash scripts/install-deps.sh programs
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS) --target Z80_VEXADIS >/dev/null
	python3 scripts/corpus.py build/programs $(CORPUS)

clean:
	rm -rf build build-asan
