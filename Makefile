# make run: build and play the bundled demo game.
# make test: build and pass every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# Developers and CI: WERROR=ON makes compiler warnings errors.
WERROR ?= OFF

.PHONY: all deps configure build run test bench fuzz clean install deb commands-doc

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja -DORVN_WERROR=$(WERROR); fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-demo $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# make install PREFIX=DIR (default /usr/local; DESTDIR is honoured): the
# programs, man pages, desktop entry, docs and the demo.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# make deb: the Debian package of the same files, build/orvn_VERSION_ARCH.deb.
deb: build
	@cd $(BUILD) && cpack -G DEB

# make commands-doc: docs/commands.md again from the command tables and
# docs/command-descriptions.txt (a test checks that it is current).
commands-doc: build
	@$(BUILD)/orvn-commands-doc docs/command-descriptions.txt > docs/commands.md

bench: build
	@$(BUILD)/bench/orvn_bench

# make fuzz: build the libFuzzer targets with clang and run each for
# FUZZ_SECONDS (default 60) on its seed corpus.
FUZZ_SECONDS ?= 60
fuzz: deps
	@bash scripts/run-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-fuzz out
