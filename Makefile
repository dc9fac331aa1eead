# make run [SCRIPT=path]: build and run a script (examples/hello by default).
# make test: build and run every test, then again under ASan and UBSan.
SCRIPT ?= examples/hello/start.qrs

.PHONY: run test deps build

deps:
	tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j2

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "no display: running $(SCRIPT) headless"; build/bin/quorel --headless "$(SCRIPT)"; \
	else build/bin/quorel "$(SCRIPT)"; fi

test: build
	cd build && ctest --output-on-failure
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUOREL_SANITIZE=ON
	cmake --build build-asan -j2
	cd build-asan && ctest --output-on-failure -LE window
