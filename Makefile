# Two entry points: `make run` and `make test`. Both set up a fresh Debian 12
# machine first (Debian packages, npm packages), then build.

BUILD_DIR := build
APT_PACKAGES := build-essential cmake pkg-config git \
	libgtk-3-dev libwebkit2gtk-4.1-dev libsqlite3-dev libbrotli-dev nlohmann-json3-dev \
	libsecret-1-dev libgtest-dev libgmock-dev libbenchmark-dev \
	xvfb xauth webkit2gtk-driver python3-xlib dbus dbus-x11 gnome-keyring fonts-dejavu-core hunspell-es hunspell-en-us \
	epubcheck libreoffice-writer-nogui poppler-utils pandoc unzip openbox \
	minisign libsodium-dev libarchive-dev libcurl4-openssl-dev desktop-file-utils appstream openssl
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test setup setup-system setup-npm build build-web build-host build-app test-host test-web test-e2e bench clean

# Running needs only the app and the UI's packages: `make test` and `make bench` build and set up the rest.
run: setup-system web/node_modules/.package-lock.json build-web build-app
	./$(BUILD_DIR)/quillmere

test: setup build test-host test-web test-e2e

setup: setup-system setup-npm

# Installs only what is missing, so a prepared machine skips apt entirely.
setup-system:
	@missing=$$(for p in $(APT_PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	command -v node >/dev/null || missing="$$missing nodejs npm"; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi; \
	node -e 'process.exit(+process.versions.node.split(".")[0] >= 20 ? 0 : 1)' || \
		{ echo "Node.js 20 or newer is needed (found $$(node --version))."; exit 1; }

setup-npm: web/node_modules/.package-lock.json e2e/node_modules/.package-lock.json

%/node_modules/.package-lock.json: %/package-lock.json %/package.json
	cd $* && npm ci --no-audit --no-fund
	@touch $@

build: build-web build-host

build-web:
	cd web && npm run build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S host -B $(BUILD_DIR) -DQM_WEB_DIST=$(CURDIR)/web/dist

build-host: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$$(nproc)

build-app: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target quillmere -j$$(nproc)

test-host:
	cd $(BUILD_DIR) && ctest --output-on-failure -j$$(nproc)

test-web:
	cd web && QM_HARNESS=$(CURDIR)/$(BUILD_DIR)/quillmere-harness npm test

test-e2e:
	cd e2e && QM_APP=$(CURDIR)/$(BUILD_DIR)/quillmere npm test

bench: setup build
	./$(BUILD_DIR)/sql_select_bench
	cd e2e && QM_APP=$(CURDIR)/$(BUILD_DIR)/quillmere npm run bench

# `make install [PREFIX=…]`: the application folder ($(PREFIX)/lib/quillmere,
# the folder the updater replaces), the launcher link, desktop entry, icons and
# metainfo. `make package SIGNING_KEY=… BASE_URL=https://…`: in $(DIST_DIR), the
# .deb and the signed update package with its release manifest (docs/RELEASING.md).
PREFIX ?= $(HOME)/.local
DIST_DIR ?= $(BUILD_DIR)/dist
.PHONY: install package

install: setup build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: setup build
	@[ -n "$(SIGNING_KEY)" ] && [ -n "$(BASE_URL)" ] || \
		{ echo "make package needs SIGNING_KEY=<minisign secret key> and BASE_URL=https://<release host>/<folder>"; exit 1; }
	rm -rf $(DIST_DIR)/stage
	cmake --install $(BUILD_DIR) --prefix $(abspath $(DIST_DIR))/stage --strip
	cd $(BUILD_DIR) && cpack -G DEB -B $(abspath $(DIST_DIR))
	. $(BUILD_DIR)/release.env && packaging/release.sh $(DIST_DIR)/stage/lib/quillmere "$$VERSION" "$$TARGET" \
		"$(SIGNING_KEY)" "$(BASE_URL)" $(DIST_DIR) "$(NOTES)"

# The updater's end-to-end tests run its test bed: the app's objects with
# settings read from a file, built only when asked for.
.PHONY: updater-testbed
test-e2e: updater-testbed
updater-testbed: $(BUILD_DIR)/CMakeCache.txt
	cmake -S host -B $(BUILD_DIR) -DQM_UPDATER_TESTBED=ON
	cmake --build $(BUILD_DIR) -j$$(nproc) --target quillmere-updater-testbed

clean:
	rm -rf $(BUILD_DIR) web/dist
