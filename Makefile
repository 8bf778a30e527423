# Front door for building, testing and trying Ombrelix. See README.md.
BUILD_DIR ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
BUILD_PACKAGES := g++ cmake make pkg-config
TEST_PACKAGES := googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev \
  libcreg-dev libbfio-dev libparse-win32registry-perl tmux perl

.PHONY: all build test demo install deps-build deps-test configure clean

all: build

deps-build:
	@tools/install_packages.sh $(BUILD_PACKAGES)

deps-test:
	@tools/install_packages.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)

configure:
	cmake -S . -B $(BUILD_DIR) -DOMBRELIX_TESTS=$(TESTS) -DOMBRELIX_BENCH=$(BENCH)

build: TESTS ?= OFF
build: BENCH ?= OFF
build: deps-build configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: TESTS ?= ON
test: BENCH ?= ON
test: deps-test configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Runs the monitor on OMBRELIX_DRIVE_C, or on a freshly generated demo installation.
demo: build
	@tools/run_demo.sh $(BUILD_DIR)

install: build
	install -d $(DESTDIR)$(PREFIX)/bin
	install -m 755 $(BUILD_DIR)/ombrelix $(BUILD_DIR)/ombrelix-command $(DESTDIR)$(PREFIX)/bin/

clean:
	rm -rf $(BUILD_DIR)
