// Document values held inside records (register maps, variables' default values, constants' values, the run-time
// tables of invoke bindings): each is a free-standing Orvane3 node the record owns.
//
// Rules to keep:
//  - a record makes each of its nodes null in its constructor (Orvane3 has no constructor of its own) and releases
//    it in its destructor;
//  - a record node is never copied as bytes: it is deep-copied (Orvane3::CopyFrom) or handed over with
//    ZeltoMoveRecordNode, which leaves the source null, so exactly one record owns each value.
#pragma once

#include "foundation/documents/ov3_node.h"

inline void ZeltoInitRecordNode( Orvane3 &node ) { node.InitNull(); }
inline void ZeltoReleaseRecordNode( Orvane3 &node ) { node.ReleaseValue(); }

// dst releases its value and takes src's; src becomes null. Both are free-standing record nodes; moving a node onto
// itself changes nothing.
void ZeltoMoveRecordNode( Orvane3 &dst, Orvane3 &src );
