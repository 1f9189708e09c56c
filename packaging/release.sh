#!/bin/sh
# Makes the update package of one release: the application folder as a
# gzip-compressed tar under one top-level folder, its minisign signature (the
# version is signed in the trusted comment, so a package cannot be offered as
# another version), and the release manifest pointing at BASE_URL.
#
#   release.sh FOLDER VERSION TARGET SIGNING_KEY BASE_URL OUT_DIR [NOTES]
#
# The key must be one minisign can use without a password prompt, or run
# this from a terminal to type it.
set -eu
if [ $# -lt 6 ]; then
  echo "usage: $0 FOLDER VERSION TARGET SIGNING_KEY BASE_URL OUT_DIR [NOTES]" >&2
  exit 2
fi
folder=$(cd "$1" && pwd) version=$2 target=$3 key=$4 base_url=${5%/} out=$6 notes=${7:-}
[ -f "$folder/.app-folder" ] || { echo "$folder is not an installed application folder" >&2; exit 1; }
[ -f "$key" ] || { echo "no signing key at $key" >&2; exit 1; }
mkdir -p "$out"
name="quillmere-$version-$target.tar.gz"
package="$out/$name"

# Stable contents: sorted names, no owners, the top folder named "quillmere".
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 \
  --transform "s,^$(basename "$folder"),quillmere," \
  -C "$(dirname "$folder")" -cf - "$(basename "$folder")" | gzip -n -9 > "$package"
minisign -S -s "$key" -m "$package" -x "$package.minisig" -t "version:$version"

signature=$(base64 -w0 "$package.minisig")
VERSION="$version" TARGET="$target" URL="$base_url/$name" SIGNATURE="$signature" NOTES="$notes" \
PUB_DATE=$(date -u +%Y-%m-%dT%H:%M:%SZ) node -e '
  const e = process.env;
  const manifest = { version: e.VERSION, pub_date: e.PUB_DATE,
    platforms: { [e.TARGET]: { url: e.URL, signature: e.SIGNATURE } } };
  if (e.NOTES) manifest.notes = e.NOTES;
  process.stdout.write(JSON.stringify(manifest, null, 2) + "\n");
' > "$out/latest.json"
echo "$package"
echo "$out/latest.json"
