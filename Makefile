# Front door for building, testing and trying Ombrelix. See README.md.
BUILD_DIR ?= build
SANITIZER_BUILD_DIR ?= build-sanitizers
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
BUILD_PACKAGES := g++ cmake make pkg-config
TEST_PACKAGES := googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev \
  libcreg-dev libbfio-dev libparse-win32registry-perl tmux perl \
  dosfstools mtools user-mode-linux groff-base console-setup-linux clang-14 libclang-rt-14-dev jq \
  qemu-utils qemu-system-common qemu-system-x86
# Wine for the tests against Wine itself: installed where the package sources have it, skipped
# (with a message) where they do not.
WINE_TEST_PACKAGES := wine64 wine

.PHONY: all build test test-sanitizers fuzz demo screenshots install install-built uninstall deps-build deps-test configure clean

all: build

deps-build:
	@tools/install_packages.sh $(BUILD_PACKAGES)

deps-test:
	@tools/install_packages.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)
	@tools/install_packages.sh --if-available $(WINE_TEST_PACKAGES)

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
	@tools/build_fuzz.sh $(BUILD_DIR)/fuzz $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its
# own; the first fault a sanitizer finds ends its test with the report.
test-sanitizers: deps-test
	cmake -S . -B $(SANITIZER_BUILD_DIR) -DOMBRELIX_TESTS=ON -DOMBRELIX_BENCH=OFF -DOMBRELIX_SANITIZE=ON
	cmake --build $(SANITIZER_BUILD_DIR) -j $(JOBS)
	cd $(SANITIZER_BUILD_DIR) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fuzz targets (a clang build of their own in BUILD_DIR/fuzz), each run for FUZZ_SECONDS.
# What they find stays in BUILD_DIR/fuzz/work; crashes in BUILD_DIR/fuzz/artifacts.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
fuzz: deps-test
	@tools/build_fuzz.sh $(BUILD_DIR)/fuzz $(JOBS)
	@for target in $(FUZZ_TARGETS); do \
	  tools/run_fuzz.sh $(BUILD_DIR)/fuzz $$target $(FUZZ_SECONDS) || exit 1; \
	done

# Runs the monitor on OMBRELIX_DRIVE_C, or on a freshly generated demo installation; fails
# when the monitor does. The build says nothing of the folders it enters.
demo:
	@$(MAKE) --no-print-directory build
	@tools/run_demo.sh $(BUILD_DIR)

# The README's pictures, drawn from the program's own screens with Debian's VGA console fonts
# (the first for letters and lines, the second for the blocks and symbols the first lacks).
SCREENSHOT_FONTS := /usr/share/consolefonts/Uni2-VGA16.psf.gz /usr/share/consolefonts/FullGreek-VGA16.psf.gz
screenshots: build
	@tools/install_packages.sh console-setup-linux
	@mkdir -p $(BUILD_DIR)/fonts
	@for font in $(SCREENSHOT_FONTS); do \
	  gzip -dc $$font > $(BUILD_DIR)/fonts/$$(basename $$font .gz) || exit 1; done
	$(BUILD_DIR)/ombrelix-screenshots docs/screens \
	  $(addprefix $(BUILD_DIR)/fonts/,$(notdir $(SCREENSHOT_FONTS:.gz=)))

# The programs, stripped, and their manual pages; the init program of the user-mode kernel
# that runs them on a disk image goes where the monitor looks for it.
INSTALLED_PROGRAMS := ombrelix ombrelix-command
MANUAL_PAGES := man/ombrelix.1 man/ombrelix-command.1
BIN_DIR = $(DESTDIR)$(PREFIX)/bin
MAN1_DIR = $(DESTDIR)$(PREFIX)/share/man/man1
LIBEXEC_DIR = $(DESTDIR)$(PREFIX)/libexec/ombrelix

install: build
	@$(MAKE) --no-print-directory install-built

# Installs what BUILD_DIR already holds, without building.
install-built:
	install -d $(BIN_DIR) $(MAN1_DIR) $(LIBEXEC_DIR)
	install -s -m 755 $(addprefix $(BUILD_DIR)/,$(INSTALLED_PROGRAMS)) $(BIN_DIR)/
	install -s -m 755 $(BUILD_DIR)/ombrelix-guest $(LIBEXEC_DIR)/
	install -m 644 $(MANUAL_PAGES) $(MAN1_DIR)/

uninstall:
	rm -f $(addprefix $(BIN_DIR)/,$(INSTALLED_PROGRAMS))
	rm -f $(LIBEXEC_DIR)/ombrelix-guest
	rmdir $(LIBEXEC_DIR) 2>/dev/null || true
	rm -f $(addprefix $(MAN1_DIR)/,$(notdir $(MANUAL_PAGES)))

clean:
	rm -rf $(BUILD_DIR)
