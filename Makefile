# Entry points: `make demo` and `make test` do the whole set-up on a fresh
# Debian machine, then build in Release into build/.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX_BIN ?= $(HOME)/.local/bin
VST3_DIR ?= $(HOME)/.vst3
LV2_DIR ?= $(HOME)/.lv2

.PHONY: all setup configure build build-windows dist deb demo install test test-format test-release test-dist test-windows test-asan test-tsan test-fuzz bench tidy clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The build laid out as the Linux archive holds it, installed by the
# archive's own install.sh (which also takes away the preset files earlier
# releases installed; the plug-in lists its factory presets itself).
install: build
	@bash scripts/stage_linux.sh $(BUILD_DIR) $(BUILD_DIR)/install-stage
	@VST3_DIR=$(VST3_DIR) LV2_DIR=$(LV2_DIR) BIN_DIR=$(PREFIX_BIN) sh $(BUILD_DIR)/install-stage/install.sh

demo: install
	@$(BUILD_DIR)/solenne info | head -n 5
	@$(BUILD_DIR)/solenne demo demo-out

# The formatting check, every test in the Release build, again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency tests under
# ThreadSanitizer, and each fuzz target for a bounded time.
test: test-format test-release test-dist test-windows test-asan test-tsan test-fuzz

test-format: setup
	@bash scripts/check_format.sh

# (The Debian package's tests, label "package", run in test-dist.)
test-release: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE package

# The Windows module and the test suites that need no editor, cross-built with
# MinGW-w64 and run under Wine in a prefix of the build folder's own; the
# installer test runs what make dist wrote.
build-windows: setup
	@cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release \
		-DSOLENNE_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-win64 -j $(JOBS)

test-windows: dist
	@cd build-win64 && ctest --output-on-failure -j $(JOBS)

# The release files in dist/: the Windows installer, the Linux tarball and
# the Debian package.
dist: build build-windows
	@bash scripts/make_dist.sh $(BUILD_DIR) build-win64 dist

# The Debian package alone, from the Linux build.
deb: build
	@bash scripts/make_deb.sh $(BUILD_DIR) dist

# The Linux archive unpacked, installed into folders of its own, played and
# uninstalled; then the Debian package's lintian check and its install on this
# system, alone (the Windows installer's test runs with the Windows tests).
test-dist: dist
	@bash scripts/test_linux_archive.sh dist/Solenne-$$(sed -n 's/^project(Solenne VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)-linux-x86_64.tar.gz $(BUILD_DIR)/archive-test
	@cd $(BUILD_DIR) && ctest --output-on-failure -L package

SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

test-asan: setup
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLENNE_SANITIZE=address -DSOLENNE_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

test-tsan: setup
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLENNE_SANITIZE=thread -DSOLENNE_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target plugin_tests lv2_tests
	@cd build-tsan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -R Concurren

# clang-tidy with the project's .clang-tidy over our own sources (not part of make test).
tidy: configure
	@git ls-files 'source/*.cpp' ':!:source/**/*_win32.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD_DIR) --quiet 2>/dev/null

# The benchmarks on Linux and under Wine, their figures and the chart the
# README shows, all in bench/results/.
bench: build
	@bash bench/run_benchmarks.sh $(BUILD_DIR) build-win64

FUZZ_SECONDS ?= 60

test-fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLENNE_FUZZ=ON \
		-DSOLENNE_BUILD_TESTS=OFF -DSOLENNE_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target solenne_fuzzers
	@$(SANITIZER_ENV) bash fuzz/run.sh build-fuzz/fuzz $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz build-win64 dist
