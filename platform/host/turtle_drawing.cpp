// Text and SVG forms of a turtle drawing.
#include "turtle_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Both loops of TurtleLinesSvg use this test, so a segment that did not count toward the view box
// is not drawn either.
bool IsFinite( const ZeltoTurtleGraphicsLine_t &line )
{
	return std::isfinite( line.from.x ) && std::isfinite( line.from.y ) && std::isfinite( line.to.x ) && std::isfinite( line.to.y );
}

// Six significant digits without trailing zeros: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
std::string Number( double fl )
{
	char text[ 32 ];
	snprintf( text, sizeof( text ), "%.6g", fl );
	return text;
}

std::string Hex( const Color &colour, bool bAlpha )
{
	char text[ 16 ];
	if ( bAlpha )
		snprintf( text, sizeof( text ), "#%02X%02X%02X%02X", colour.m_r, colour.m_g, colour.m_b, colour.m_a );
	else
		snprintf( text, sizeof( text ), "#%02X%02X%02X", colour.m_r, colour.m_g, colour.m_b );
	return text;
}

} // namespace

// Unlike the SVG form, this one leaves nothing out: a coordinate that is not finite is printed as
// snprintf spells it, such as "nan" or "inf".
std::string TurtleLinesText( const CUtlVector<ZeltoTurtleGraphicsLine_t> &lines )
{
	std::string text;
	for ( const ZeltoTurtleGraphicsLine_t &line : lines )
	{
		text += "line " + Number( line.from.x ) + " " + Number( line.from.y ) + " " + Number( line.to.x ) + " " + Number( line.to.y ) + " " +
				Hex( line.colour, true ) + "\n";
	}
	return text;
}

std::string TurtleLinesSvg( const CUtlVector<ZeltoTurtleGraphicsLine_t> &lines, int *pnLeftOut )
{
	*pnLeftOut = 0;
	double flMinX = 0.0, flMinY = 0.0, flMaxX = 0.0, flMaxY = 0.0;
	bool bFirst = true;
	for ( const ZeltoTurtleGraphicsLine_t &line : lines )
	{
		if ( !IsFinite( line ) )
		{
			++*pnLeftOut;
			continue;
		}
		for ( const Vector2D &point : { line.from, line.to } )
		{
			// The first point replaces the zeros. Otherwise the origin would stretch every box: a
			// line from (10, 10) to (20, 20) would get a minimum of 0.
			if ( bFirst )
			{
				flMinX = flMaxX = point.x;
				flMinY = flMaxY = point.y;
				bFirst = false;
				continue;
			}
			flMinX = std::min( flMinX, double( point.x ) );
			flMaxX = std::max( flMaxX, double( point.x ) );
			flMinY = std::min( flMinY, double( point.y ) );
			flMaxY = std::max( flMaxY, double( point.y ) );
		}
	}
	// For a drawing from (0, 0) to (100, 40) the side is 100, the margin 5, the box 110 by 50 and
	// the stroke 0.55. With no points the side is 0 and the margin 1, which gives a 2 by 2 box
	// starting at (-1, -1).
	const double flSide = std::max( flMaxX - flMinX, flMaxY - flMinY );
	const double flMargin = std::max( 1.0, 0.05 * flSide );
	const double flWidth = flMaxX - flMinX + 2.0 * flMargin, flHeight = flMaxY - flMinY + 2.0 * flMargin;
	// A stroke that stays visible whatever the drawing's size.
	const double flStroke = std::max( flWidth, flHeight ) / 200.0;

	std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
	svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Number( flMinX - flMargin ) + " " + Number( flMinY - flMargin ) + " " +
		   Number( flWidth ) + " " + Number( flHeight ) + "\" stroke-width=\"" + Number( flStroke ) + "\" stroke-linecap=\"round\">\n";
	// An SVG has no background of its own, so a rectangle the size of the view box is drawn first,
	// beneath the lines.
	svg += "<rect x=\"" + Number( flMinX - flMargin ) + "\" y=\"" + Number( flMinY - flMargin ) + "\" width=\"" + Number( flWidth ) + "\" height=\"" +
		   Number( flHeight ) + "\" fill=\"#000000\"/>\n";
	for ( const ZeltoTurtleGraphicsLine_t &line : lines )
	{
		if ( !IsFinite( line ) )
			continue;
		// The colour goes out as six digits and the alpha separately as a fraction: 128 becomes
		// 0.501961.
		svg += "<line x1=\"" + Number( line.from.x ) + "\" y1=\"" + Number( line.from.y ) + "\" x2=\"" + Number( line.to.x ) + "\" y2=\"" +
			   Number( line.to.y ) + "\" stroke=\"" + Hex( line.colour, false ) + "\" stroke-opacity=\"" + Number( line.colour.m_a / 255.0 ) + "\"/>\n";
	}
	svg += "</svg>\n";
	return svg;
}
