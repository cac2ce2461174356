# Two commands for a new user: `make run` and `make test`.
PREFIX   ?= $(HOME)/Pelnodra
BUILD    ?= build
JOBS     ?= $(shell nproc)
# Build and run; the spreadsheet transfer; the desktop tests on a real X display.
PACKAGES  = cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev libxcb1-dev qt6-translations-l10n libssl-dev libgtest-dev libgmock-dev fonts-liberation2
PACKAGES += zlib1g-dev xdg-utils unzip
PACKAGES += xvfb openbox xdotool x11-utils imagemagick
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps build run test install bench clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests are built by `make test`.
install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target Pelnodra
	cmake --install $(BUILD) --prefix "$(PREFIX)"

run: install
	cd "$(PREFIX)" && ./Pelnodra

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target benchmarks
	@for b in $(BUILD)/bench/*_bench; do echo "== $$(basename $$b)"; $$b || exit 1; done

clean:
	rm -rf $(BUILD)
