# make run [SCRIPT=path]: build and run the example game (build/bin/start.qrx), or a script.
# make test: build and run every test, then again under ASan and UBSan.
SCRIPT ?=

.PHONY: run test deps build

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
