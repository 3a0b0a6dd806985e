# corvane_build DIR [cmake options...]: configures (once) and builds the project in DIR.
corvane_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
