# The doors a newcomer uses: `make run` and `make test` do all set-up.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-asan fuzz bench format check-format check-layout clean

all: build

deps:
	@tools/installa-dipendenze.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# Starts the game in a ready working folder whose percorso.txt names an
# existing course folder, so a finished exercise leaves its rows there.
run: build
	tools/prepara-cartella.sh $(BUILD)/partita
	cd $(BUILD)/partita && exec ../tastiella

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B build-asan -DTASTIELLA_SANITIZE=ON -DTASTIELLA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j$(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS)

# libFuzzer targets, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTASTIELLA_FUZZ=ON -DTASTIELLA_TESTS=OFF -DTASTIELLA_BENCH=OFF
	cmake --build build-fuzz -j$(JOBS) --target fuzzers
	tools/fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	tools/bench.sh $(BUILD)

format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

check-format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run -Werror

# The floors of the tree: no toolkit header in a logic folder, no include
# climbing to a higher floor.
check-layout:
	tools/controlla-confini.sh

clean:
	rm -rf $(BUILD)
