# The two commands of the README. Both install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
# The sanitized build and the fuzz build live in folders of their own, so
# that neither disturbs the plain build that make run and make test use.
SANITIZE_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz

# How the sanitizers behave under make check: stop at the first report, with
# the leak checker on and the suppressions of system libraries' lifetime
# allocations (see the file). Set here so that every run checks the same way.
SUPPRESSIONS := $(CURDIR)/scripts/lsan.supp
SANITIZER_ENVIRONMENT := \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:check_initialization_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(SUPPRESSIONS):print_suppressions=0

.PHONY: run test build deps bench clean check sanitize-build fuzz-build fuzz-smoke fuzz-corpus

run: build
	$(BUILD)/bin/quillory

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

bench: build
	$(BUILD)/bin/quillory-bench

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
check: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENVIRONMENT) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLORY_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j2

# The libFuzzer targets: each replays its corpus, then runs a short campaign
# with a fixed seed (fuzz/README.md tells how to run a longer one).
fuzz-smoke: fuzz-build
	./scripts/fuzz-smoke $(FUZZ_BUILD)/bin fuzz/corpus $(FUZZ_BUILD)/fuzz-smoke

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLORY_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j2 --target quillory-fuzz

# Writes the seed corpora again (they are committed; see the script).
fuzz-corpus: deps
	./fuzz/make_corpus.py fuzz/corpus

deps:
	./scripts/install-deps

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
