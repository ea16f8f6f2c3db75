# Front door. `make run` and `make test` each install what is missing, build, and go.
.PHONY: all deps build-release build-asan run test stage bench fuzz format format-check lint \
        package atspi-check clean

all: build-release

deps:
	@scripts/install-deps.sh

# What running needs only: the programs, the stand-ins and the shared files.
build-release: deps
	cmake --preset dev
	cmake --build --preset dev --target programs

build-asan: deps
	cmake --preset dev-asan
	cmake --build --preset dev-asan

# The working folder the program starts in: templates, schema pictures, plotting script,
# sample data. Files changed there are kept. The stand-ins stay beside the program; a link to
# the batch program lets the README's examples run there as ./tarvelin-batch.
stage: build-release
	build/release/bin/tarvelin --stage workdir
	ln -sfn ../build/release/bin/tarvelin-batch workdir/tarvelin-batch

run: stage
	cd workdir && ../build/release/bin/tarvelin

test: build-asan
	ctest --preset dev-asan

# What a screen reader hears from the window, read through AT-SPI on a virtual screen: a
# person's check, run on demand (scripts/atspi-check.sh).
atspi-check: build-release
	scripts/atspi-check.sh build/release/bin

bench: build-release
	cmake --build --preset dev --target benchmarks
	bench/run-all.sh build/release

# The Debian package, from a Release build without the tests: build/package/tarvelin_*.deb.
package: deps
	cmake --preset package
	cmake --build --preset package --target package

# Fuzzing with libFuzzer under ASan and UBSan; FUZZ_SECONDS sets the time per target.
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTARVELIN_FUZZ=ON -DTARVELIN_SANITIZE=ON -DTARVELIN_BUILD_TESTS=OFF -DTARVELIN_WERROR=ON
	cmake --build build/fuzz --target fuzz_targets
	scripts/fuzz.sh build/fuzz

SOURCES = $$(git ls-files '*.cpp' '*.h')

format:
	clang-format -i $(SOURCES)

# No file may change under clang-format.
format-check: deps
	clang-format --dry-run -Werror $(SOURCES)

# clang-tidy with the checks of .clang-tidy over the compilation database of the asan build
# (built first: the window's sources include the files that Qt's moc generates).
lint: build-asan
	scripts/lint.sh build/asan

clean:
	rm -rf build workdir
