/*
 * kelpo_plugin.h - the binary interface between a KELPO image editor (the
 * host) and a filter plug-in. The contract itself, every record, callback and
 * rule, is the SDK's header, sdk/kelpo/kelpo_plugin.h, which plug-ins build
 * against; this one forwards to it, so that a host finds the interface where
 * hosts look and there is one text of it to keep. A host outside this tree
 * copies sdk/kelpo/kelpo_plugin.h: it needs nothing else.
 */
#include "kelpo/kelpo_plugin.h"
