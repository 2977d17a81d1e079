# SPDX-License-Identifier: GPL-3.0-or-later
# The doors a newcomer uses: `make run` and `make test` do all set-up.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps deps-gioco configure build run dist pacchetto test test-asan fuzz bench format check-format check-layout clean

all: build

# What building and running the game needs; `deps` adds what the tests and
# tools need.
deps-gioco:
	@tools/installa-dipendenze.sh

deps:
	@tools/installa-dipendenze.sh --tutto

configure: deps
	cmake -S . -B $(BUILD) -DTASTIELLA_TESTS=ON -DTASTIELLA_BENCH=ON $(CMAKE_FLAGS)

# Everything: the game, its documents, the tests and the benchmarks.
build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Builds the game alone (with its sounds and tune: no tests, no benchmarks)
# and starts it in a ready working folder whose percorso.txt names an
# existing course folder, so a finished exercise leaves its rows there.
# Configured without tests and benchmarks, which need more packages; a later
# `make test` in the same folder turns them on again.
run: deps-gioco
	cmake -S . -B $(BUILD) -DTASTIELLA_TESTS=OFF -DTASTIELLA_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target tastiella
	tools/prepara-cartella.sh $(BUILD)/partita
	cd $(BUILD)/partita && exec ../tastiella

# The upstream tarball, `git archive` of the tracked files (debian/ left
# out), and the Debian source package on it (3.0 (quilt)), checked by
# lintian: $(DIST)/tastiella_<version>.orig.tar.xz, tastiella_<version>-<rev>.dsc
# and .debian.tar.xz. Needs git, dpkg-dev and lintian (`make deps`).
DIST ?= build-dist
dist:
	tools/costruisci-pacchetto.sh --sorgente $(DIST)

# The same source package and its binary packages, built from it:
# tastiella_<version>-<rev>_<arch>.deb (the game), tastiella-data_*_all.deb
# (its sounds and icons) and tastiella-registro_*.deb in $(PACCHETTO).
# The tests run during the build unless DEB_BUILD_OPTIONS=nocheck.
PACCHETTO ?= build-pacchetto
pacchetto: deps
	JOBS=$(JOBS) tools/costruisci-pacchetto.sh $(PACCHETTO)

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

# Tux Typing, the peer the figures are compared with, is installed here only.
bench: build
	@tools/installa-dipendenze.sh --bench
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
	rm -rf $(BUILD) $(PACCHETTO) $(DIST)
