# The doors a newcomer uses: `make run` and `make test` do all set-up.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench format check-format clean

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

bench: build
	tools/bench.sh $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD)
