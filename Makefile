# korb: `make demo` runs the example, `make test` runs every test, `make bench` the benchmarks.
# Each target sets up .venv and the build on a fresh machine; later runs rebuild incrementally.

PYTHON ?= python3
VENV   := .venv
VPY    := $(VENV)/bin/python
DEPS   := $(VENV)/.deps-installed
TEST_DEPS := $(VENV)/.test-deps-installed
GTEST  := build/.gtest-installed
# What the library needs to build and run; the tests and benchmarks add pytest and QuantLib, and
# the tests mpmath for references of many digits.
PY_PACKAGES := scikit-build-core==1.2.0 nanobind==3.1.0 ninja cmake numpy polars
TEST_PACKAGES := pytest QuantLib mpmath
CLANG_FORMAT := build/.clang-format-installed
# A warning in korb's own sources or tests fails the extension and test builds here (the
# compiler is the pinned one); `make ... KORB_WERROR=OFF` only reports it. The sanitizer and
# fuzz builds, and a plain `pip install .`, report warnings without failing.
KORB_WERROR ?= ON
LOCALES := build/.locales-installed

.PHONY: all build demo test test-python test-cpp bench sanitize clean fuzz format format-check

all: build

$(DEPS): Makefile pyproject.toml
	$(PYTHON) -m venv $(VENV)
	$(VPY) -m pip install --quiet --disable-pip-version-check $(PY_PACKAGES)
	touch $@

$(TEST_DEPS): $(DEPS)
	$(VPY) -m pip install --quiet --disable-pip-version-check $(TEST_PACKAGES)
	touch $@

# GoogleTest for the C++ tests comes from Debian.
$(GTEST):
	@mkdir -p build
	@if ! dpkg -s libgtest-dev >/dev/null 2>&1; then \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && $$SUDO apt-get install -y -qq libgtest-dev >/dev/null; \
	fi
	touch $@

# The locale sources from Debian, from which the tests compile a decimal-comma locale; where
# they cannot be installed those tests are skipped.
$(LOCALES):
	@mkdir -p build
	@if [ ! -e /usr/share/i18n/locales/de_DE ]; then \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  ($$SUDO apt-get update -qq && $$SUDO apt-get install -y -qq locales >/dev/null) || \
	    echo "locales not installed: the decimal-comma tests will be skipped"; \
	fi
	touch $@

build: $(DEPS)
	$(VPY) -m pip install --quiet --disable-pip-version-check --no-build-isolation --no-deps \
	  --config-settings=build-dir=build/py --config-settings=cmake.define.KORB_WERROR=$(KORB_WERROR) .

demo: build
	$(VPY) examples/demo.py

test-python: build $(TEST_DEPS) $(LOCALES)
	$(VPY) -m pytest -q tests/python

test-cpp: $(DEPS) $(GTEST)
	$(VENV)/bin/cmake -S . -B build/cpp -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DKORB_PYTHON=OFF -DKORB_TESTS=ON -DKORB_WERROR=$(KORB_WERROR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(VENV)/bin/cmake --build build/cpp
	cd build/cpp && $(CURDIR)/$(VENV)/bin/ctest --output-on-failure

test: format-check test-cpp test-python

# The C++ sources follow .clang-format; the generated holiday tables are left as generated.
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' \
  'bench/*.cpp' | grep -v 'holiday_tables.cpp')

# clang-format comes from Debian.
$(CLANG_FORMAT):
	@mkdir -p build
	@if ! command -v clang-format >/dev/null 2>&1; then \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && $$SUDO apt-get install -y -qq clang-format >/dev/null; \
	fi
	touch $@

format-check: $(CLANG_FORMAT)
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format-check: ok"

format: $(CLANG_FORMAT)
	clang-format -i $(FORMAT_FILES)

bench: build $(TEST_DEPS)
	$(VENV)/bin/cmake -S . -B build/bench -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DKORB_PYTHON=OFF -DKORB_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(VENV)/bin/cmake --build build/bench
	./build/bench/bench_dual_native
	./build/bench/bench_numerical_native
	./build/bench/bench_curves_native
	./build/bench/bench_cashflows_native
	./build/bench/bench_swaps_native
	./build/bench/bench_caps_native
	./build/bench/bench_credit_native
	./build/bench/bench_solver_native
	$(VPY) bench/bench_dual.py
	$(VPY) bench/bench_numerical.py
	$(VPY) bench/bench_curves.py
	$(VPY) bench/bench_curve_classes.py
	$(VPY) bench/bench_bindings.py
	$(VPY) bench/bench_swaps.py
	$(VPY) bench/bench_caps.py
	$(VPY) bench/bench_solver.py
	$(VPY) bench/bench_fx.py
	$(VPY) bench/bench_risk.py
	$(VPY) bench/bench_bonds.py
	$(VPY) bench/bench_credit.py
	$(VPY) bench/bench_fitted_curve.py
	$(VPY) bench/bench_persistence.py

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer (slower; not part of `test`).
SAN_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
sanitize: $(DEPS) $(GTEST)
	$(VENV)/bin/cmake -S . -B build/sanitize -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DKORB_PYTHON=OFF -DKORB_TESTS=ON -DKORB_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" >/dev/null
	$(VENV)/bin/cmake --build build/sanitize
	cd build/sanitize && $(CURDIR)/$(VENV)/bin/ctest --output-on-failure
	$(PYTHON) -m venv build/sanitize-venv
	build/sanitize-venv/bin/python -m pip install --quiet --disable-pip-version-check $(PY_PACKAGES) \
	  $(TEST_PACKAGES)
	build/sanitize-venv/bin/python -m pip install --quiet --disable-pip-version-check --no-build-isolation \
	  --no-deps --config-settings=build-dir=build/sanitize-py \
	  --config-settings=cmake.define.CMAKE_CXX_FLAGS="$(SAN_FLAGS)" .
	LD_PRELOAD="$$($(CXX) -print-file-name=libasan.so) $$($(CXX) -print-file-name=libubsan.so)" \
	  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  build/sanitize-venv/bin/python -m pytest -q -p no:cacheprovider tests/python

clean:
	rm -rf build $(VENV)

# libFuzzer runs of the JSON reader and of each top-level document reader (curves, instrument,
# solver) under AddressSanitizer and UndefinedBehaviorSanitizer. Clang and its runtime come from
# Debian when missing. FUZZ_SECONDS sets the length of each run; each target starts from the
# committed seeds and keeps what it finds in build/fuzz/corpus-<target>.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := json_reader curves_document instrument_document solver_document
fuzz: $(DEPS)
	@if ! command -v clang++ >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && $$SUDO apt-get install -y -qq clang libclang-rt-14-dev >/dev/null; \
	fi
	$(VENV)/bin/cmake -S . -B build/fuzz -G Ninja -DCMAKE_MAKE_PROGRAM=$(CURDIR)/$(VENV)/bin/ninja \
	  -DCMAKE_CXX_COMPILER=clang++ -DKORB_PYTHON=OFF -DKORB_FUZZ=ON -DKORB_WERROR=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	$(VENV)/bin/cmake --build build/fuzz
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus-$$t; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  ./build/fuzz/tests/fuzz/$${t}_fuzz build/fuzz/corpus-$$t tests/fuzz/corpus \
	    -dict=tests/fuzz/json.dict -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/$$t- || exit 1; \
	done
