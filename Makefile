# make run [SCRIPT=path]: build and run the example game (build/bin/start.qrx), or a script.
# make test: build and run every test, then again under ASan and UBSan.
# make install [PREFIX=/usr/local]: install the programs, man pages, examples and desktop files.
# make package: build the Debian package quorel_VERSION_ARCH.deb here.
SCRIPT ?=
PREFIX ?= /usr/local

.PHONY: run test deps build install package

deps:
	tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j2

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "no display: running $(or $(SCRIPT),the example game) headless"; \
	  build/bin/quorel --headless $(if $(SCRIPT),"$(SCRIPT)"); \
	else build/bin/quorel $(if $(SCRIPT),"$(SCRIPT)"); fi

test: build
	cd build && ctest --output-on-failure
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOREL_SANITIZE=ON
	cmake --build build-asan -j2
	cd build-asan && ctest --output-on-failure -LE window

install: build
	cmake --install build --prefix "$(PREFIX)"

package: build
	cd build && cpack
	cp build/quorel_*.deb .
