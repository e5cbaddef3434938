#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# The real settings center's base module library and security library are closed and have
# only the operations listed below. A plugin that needs any other symbol of theirs fails to
# load there, so every symbol the plugin takes from the stand-ins must be on this list.
# Usage: host-contract-check.sh PLUGIN BASE_LIBRARY SECURITY_LIBRARY
set -euo pipefail

plugin=$1
shift

allowed=$(cat <<'LIST'
KCMZS::MessagesManager::clearMessages()
KCMZS::MessagesManager::newMessage(QString const&, KCMZS::MessageType, QString const&, KCMZS::State)
KCMZS::StateWidget::resetState()
KCMZS::ZarvoKCModule::ZarvoKCModule(QString const&, QWidget*, QString const&, QList<QVariant> const&)
KCMZS::ZarvoKCModule::~ZarvoKCModule()
KCMZS::ZarvoKCModule::access()
KCMZS::ZarvoKCModule::change()
KCMZS::ZarvoKCModule::chooseModule()
KCMZS::ZarvoKCModule::isValid() const
KCMZS::ZarvoKCModule::load()
KCMZS::ZarvoKCModule::messagesManager() const
KCMZS::ZarvoKCModule::metaObject() const
KCMZS::ZarvoKCModule::qt_metacall(QMetaObject::Call, int, void**)
KCMZS::ZarvoKCModule::qt_metacast(char const*)
KCMZS::ZarvoKCModule::resizeEvent(QResizeEvent*)
KCMZS::ZarvoKCModule::save()
KCMZS::ZarvoKCModule::showEvent(QShowEvent*)
KCMZS::ZarvoKCModule::stateWidget() const
KCMZS::ZarvoKCModule::staticMetaObject
KCMZS::ZarvoKCModule::unchooseModule()
kestol_mac_enabled
typeinfo for KCMZS::ZarvoKCModule
LIST
)
# A build with UndefinedBehaviorSanitizer checks the dynamic type of every object it calls,
# so it also needs the type information of the classes the contract hands out; the host's
# library has it with those classes.
if [ "${SANITIZED_BUILD:-}" = 1 ]; then
    allowed+=$'\n'"typeinfo for KCMZS::MessagesManager"$'\n'"typeinfo for KCMZS::StateWidget"
fi

# Mangled names the host libraries define, and those of them the plugin needs.
defined=$(for library in "$@"; do nm -D --defined-only "$library" | awk '{ print $NF }'; done | sort -u)
needed=$(nm -D --undefined-only "$plugin" | awk '{ print $NF }' | sort -u)
used=$(comm -12 <(echo "$defined") <(echo "$needed") | c++filt | sort -u)
# Names of the host's namespace that the stand-ins do not even define count too.
used=$( (echo "$used"; nm -DC --undefined-only "$plugin" | sed -n 's/^ *U //p' | grep -E 'KCMZS::|kestol_' || true) | sed '/^$/d' | sort -u)

outside=$(comm -23 <(echo "$used") <(echo "$allowed" | sort -u))
if [ -n "$outside" ]; then
    echo "The plugin uses what the host's libraries do not offer; it would not load in the settings center:" >&2
    echo "$outside" >&2
    exit 1
fi
echo "the plugin uses $(echo "$used" | wc -l) symbols of the host's libraries, all of them part of the contract"
