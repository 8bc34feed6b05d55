#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need (as root, or via sudo).
set -euo pipefail
pkgs=(build-essential cmake pkg-config libfltk1.3-dev libcurl4-openssl-dev libxml2-dev libsqlite3-dev
      libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev xvfb xauth x11-utils imagemagick xdotool
      fonts-dejavu-core fonts-liberation libfreetype-dev libfontconfig-dev clang xdg-utils locales sqlite3
      libx11-dev libxtst-dev
      openbox trayer tint2 icewm fluxbox
      nodejs node-parse5 linux-perf)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi
# The German and French locales, for the tests of the system's number and date formats.
for loc in de_DE fr_FR; do
  if ! locale -a 2>/dev/null | grep -qix "${loc}\.utf-\?8"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if grep -q "^# *${loc}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      $sudo sed -i "s/^# *${loc}.UTF-8 UTF-8/${loc}.UTF-8 UTF-8/" /etc/locale.gen
    elif ! grep -q "^${loc}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "${loc}.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen
  fi
done
