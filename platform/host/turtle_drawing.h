// The drawing of a turtle graph as the host writes it: one text line per segment, or an SVG picture.
//
// Rules to keep:
//  - coordinates are written as the turtle drew them: the picture's y axis points down as the turtle's does, so
//    nothing is flipped (a flip would mirror the drawing and turn right turns into left ones);
//  - segments keep their drawing order, one line or element each; numbers are written "%.6g".
#pragma once

#include <string>

#include "foundation/utlvector.h"
#include "zelto_system/test_domains/turtle_graphics_interface.h"

// "line <from.x> <from.y> <to.x> <to.y> #RRGGBBAA\n" per segment.
std::string TurtleLinesText( const CUtlVector<ZeltoTurtleGraphicsLine_t> &lines );
// An SVG document: a view box around every end point with a margin (5% of the larger side, at least 1 unit), then one
// <line> per segment with its colour and its alpha as the stroke opacity; round caps show zero-length segments as
// dots. An empty drawing is an empty picture around the origin. A segment with an end that is not a finite number
// (a move by NaN or infinity, or one that left the float range) has no place in a picture: it is left out, and
// counted in *pnLeftOut.
std::string TurtleLinesSvg( const CUtlVector<ZeltoTurtleGraphicsLine_t> &lines, int *pnLeftOut );
