// SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Reads any bytes as cupsd.conf and checks that what the writer makes of them is stable:
// writing, reading and writing again gives the same bytes, and the tree read back equals
// the first one once the comments that shared a line with a directive stand on their own.

#include "config/confignode.h"

#include <cstdint>
#include <cstdlib>

namespace
{
ConfigNode canonical(const ConfigNode &source)
{
    ConfigNode out = source;
    QList<ConfigNode> children;
    for (const ConfigNode &child : source.childNodes()) {
        ConfigNode copy = canonical(child);
        if (!copy.name().isEmpty() && !copy.comment().isEmpty()) {
            ConfigNode comment;
            comment.setComment(copy.comment());
            children << comment;
            copy.setComment(QString());
        }
        children << copy;
    }
    out.setChildNodes(children);
    return out;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ConfigNode first = ConfigNode::fromFileData(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const QByteArray written = first.toData();
    const ConfigNode second = ConfigNode::fromFileData(written);
    if (second.toData() != written) {
        std::abort();
    }
    if (!(second == canonical(first))) {
        std::abort();
    }
    if (ConfigNode(first.toVariant()) != first) {
        std::abort();
    }
    return 0;
}
