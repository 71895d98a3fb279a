# Entry points: `make demo` and `make test` do the whole set-up on a fresh
# Debian machine, then build in Release into build/.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX_BIN ?= $(HOME)/.local/bin
VST3_DIR ?= $(HOME)/.vst3

.PHONY: all setup configure build demo install test bench clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

install: build
	@mkdir -p $(VST3_DIR) $(PREFIX_BIN)
	@rm -rf $(VST3_DIR)/Solenne.vst3
	@cp -r $(BUILD_DIR)/Solenne.vst3 $(VST3_DIR)/
	@install -m 755 $(BUILD_DIR)/solenne $(PREFIX_BIN)/solenne
	@echo "Installed $(VST3_DIR)/Solenne.vst3 and $(PREFIX_BIN)/solenne"

demo: install
	@$(BUILD_DIR)/solenne info

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD_DIR)
