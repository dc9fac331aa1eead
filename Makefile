# make web: build the engine in WebAssembly, quorel-node and the player page in build-web/.
# make run [SCRIPT=path]: build and run the example game (build/bin/start.qrx), or a script.
# make test: build and run every test, then every script fixture under Valgrind, then
#   every test again under ASan and UBSan, then every fuzz target for 60 seconds with a
#   fixed seed (replaying the kept corpus fuzz/corpus/ first).
# make fuzz [FUZZ_SECONDS=600] [FUZZ_SEED=N]: run every fuzz target (fuzz/run.sh) for
#   FUZZ_SECONDS each, two at a time, print executions, executions per second and
#   coverage, and (without FUZZ_SEED) grow fuzz/corpus/.
# make install [PREFIX=/usr/local]: install the programs, man pages, examples and desktop files.
# make package: build the Debian package quorel_VERSION_ARCH.deb here.
# make vsix: build the VS Code extension quorel-VERSION.vsix here (editors/vscode).
SCRIPT ?=
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 600
FUZZ_SEED ?=

.PHONY: run test deps build web install package fuzz fuzz-build vsix

deps:
	tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOREL_WEB_DIR=$(CURDIR)/build-web
	cmake --build build -j2

# Debian's emscripten finds its own JavaScript modules only through NODE_PATH.
web: deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build build-web -j2

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "no display: running $(or $(SCRIPT),the example game) headless"; \
	  build/bin/quorel --headless $(if $(SCRIPT),"$(SCRIPT)"); \
	else build/bin/quorel $(if $(SCRIPT),"$(SCRIPT)"); fi

test: build web
	cd build && ctest --output-on-failure -LE valgrind
	cd build && ctest --output-on-failure -L valgrind -j2
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOREL_SANITIZE=ON
	cmake --build build-asan -j2
	cd build-asan && ctest --output-on-failure
	$(MAKE) fuzz FUZZ_SECONDS=60 FUZZ_SEED=1


install: build
	cmake --install build --prefix "$(PREFIX)"

package: build
	cd build && cpack
	cp build/quorel_*.deb .

vsix: deps
	cd editors/vscode && ../node_modules/.bin/vsce package --skip-license --allow-missing-repository \
	  -o $(CURDIR)/quorel-$$(node -p 'require("./package.json").version').vsix

fuzz-build: deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUOREL_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only"
	cmake --build build-fuzz -j2 --target quorel_fuzzers

fuzz: fuzz-build
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_SEED)
