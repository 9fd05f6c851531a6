#!/usr/bin/env bash
# Fetches the "Pretendard" font family (SIL Open Font License 1.1) from the npm registry and puts
# the static OTF weights that the screens use, with the licence, into assets/fonts.
# The files are committed; run this only to fetch them again. Each file is checked against the
# checksum below, so a changed package is noticed instead of slipping into the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version=1.3.9
weights=(Regular SemiBold Bold ExtraBold Black)
declare -A sums=(
  [Pretendard-Regular.otf]=3ffbacde6ab8411f1d2db54bb9b1f0b3ee2a738932033722cf0388c06aed1c93
  [Pretendard-SemiBold.otf]=c89bc43027dc7cde5726e96223376f8eec09302b2fc1f8147fd5b57cfc376118
  [Pretendard-Bold.otf]=2e91915fab54df71cc9598ebf608b2bdb54c6fe3c066ac61dff0bc44fca71cc7
  [Pretendard-ExtraBold.otf]=c35fe941b7568d52a96010561540e47f9d3948dfde66ba25bc1908233e0a40cd
  [Pretendard-Black.otf]=94628b0bcea8936b6e5c30d98d685eb9bbaffb0fe2ed255542ecc656c248e021
  [LICENSE.txt]=b04538c9abec39a3db75108cf0af0fd9c77032fe8aa2cf38345b4d250e98e38e
)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "pretendard@$version" >/dev/null && tar xzf "pretendard-$version.tgz")
dist="$work/package/dist"
mkdir -p "$work/out"
cp "$dist/LICENSE.txt" "$work/out/LICENSE.txt"
for w in "${weights[@]}"; do
  cp "$dist/public/static/Pretendard-$w.otf" "$work/out/"
done
for f in "${!sums[@]}"; do
  echo "${sums[$f]}  $work/out/$f" | sha256sum --check --quiet
done
mkdir -p "$root/assets/fonts"
cp "$work/out/"* "$root/assets/fonts/"
echo "fonts: Pretendard $version (${weights[*]}) in assets/fonts"
