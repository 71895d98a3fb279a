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
	@$(BUILD_DIR)/solenne presets --export $(VST3_DIR)/presets/Tamsk/Solenne >/dev/null
	@echo "Installed $(VST3_DIR)/Solenne.vst3, its presets in $(VST3_DIR)/presets/Tamsk/Solenne and $(PREFIX_BIN)/solenne"

demo: install
	@$(BUILD_DIR)/solenne info | head -n 5
	@$(BUILD_DIR)/solenne demo demo-out

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD_DIR)
