#!/usr/bin/env bash
# Fetches the imaging libraries' sources named in third_party/versions.txt
# from Debian's source packages into a cache under build/, once. apt checks
# them against Debian's signatures and dpkg-source unpacks them with Debian's
# patches applied. The system's apt configuration is left as it is: apt runs
# on a private state whose deb-src list is made from the system's own
# configured sources.
#
# Prints the folder of the unpacked sources.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
versions="$here/third_party/versions.txt"
cache="${KELPO_THIRD_PARTY_CACHE:-$here/build/third_party-src}"
stamp="$cache/.fetched"

# The cache is kept while it holds what versions.txt names.
if [ -f "$stamp" ] && cmp -s "$stamp" "$versions"; then
  echo "$cache"
  exit 0
fi

state="$cache/apt"
rm -rf "$state"
mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial"

# The system's binary-package sources, turned into source-package ones.
# Both forms apt reads: one-line lists and deb822 stanzas.
shopt -s nullglob
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$list"
done > "$state/sources.list"
for parts in /etc/apt/sources.list.d/*.sources; do
  awk '
    BEGIN { RS = ""; ORS = "\n\n" }
    {
      n = split($0, line, "\n"); binary = 0; out = ""
      for (i = 1; i <= n; i++) {
        if (line[i] ~ /^Types:/) {
          if (line[i] ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1
          line[i] = "Types: deb-src"
        }
        out = out line[i] "\n"
      }
      if (binary) printf "%s\n", out
    }' "$parts" > "$state/sources.list.d/$(basename "$parts")"
done
shopt -u nullglob

apt_private=(
  -o "Dir::Etc::SourceList=$state/sources.list"
  -o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o "Dir::State::Lists=$state/lists"
  -o "Dir::Cache=$state/cache"
  -o "Debug::NoLocking=1"
  # The files land in our own cache, which apt's unprivileged user need not
  # be able to write.
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_private[@]}" update -q >"$state/update.log" 2>&1 || {
  cat "$state/update.log" >&2
  echo "fetch-third-party: could not read the source package lists" >&2
  exit 1
}

sources="$cache/src"
download="$cache/download"
rm -rf "$sources" "$download"
mkdir -p "$sources" "$download"
while read -r name version; do
  case "$name" in ''|\#*) continue ;; esac
  (cd "$download" && apt-get "${apt_private[@]}" source --download-only -q "$name=$version") \
    >>"$state/source.log" 2>&1 || {
    cat "$state/source.log" >&2
    echo "fetch-third-party: could not fetch $name $version" >&2
    exit 1
  }
  # apt has checked every file against the signed archive index; dpkg-source
  # would look for the uploader's key too, which only the debian-keyring
  # package holds, so its warning about it goes to the log.
  # The folder is named for the package alone, so the build need not know
  # the version.
  dsc=("$download/${name}_${version#*:}.dsc")
  dpkg-source -x "${dsc[0]}" "$sources/$name" >>"$state/source.log" 2>&1 || {
    cat "$state/source.log" >&2
    echo "fetch-third-party: could not unpack $name $version" >&2
    exit 1
  }
done < "$versions"

# dpkg-source leaves a copy of each upstream archive beside what it unpacked.
rm -f "$sources"/*.orig.tar.*
cp "$versions" "$stamp"
echo "$cache"
