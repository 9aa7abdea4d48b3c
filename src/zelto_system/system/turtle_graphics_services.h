// The system's side of the turtle-graphics domain: the maker of its instances, which the test-domain layer installs
// at start-up (the instance class lies above the system).
//
// Rules to keep:
//  - the system never names the turtle classes: it makes and casts them only through the installed maker.
#pragma once

class CBaseZeltoGraphInstance;
class IZeltoGraphInstance_TurtleGraphics;

struct ZeltoTurtleGraphicsMaker_t
{
	// A new, uninitialised turtle-graphics instance.
	CBaseZeltoGraphInstance *( *m_pfnCreate )();
	// The host interface of an instance, or null when it is not a turtle-graphics instance.
	IZeltoGraphInstance_TurtleGraphics *( *m_pfnInterfaceOf )( CBaseZeltoGraphInstance *pInstance );
};

// Installs the maker (null: none; RestoreTurtleGraphicsInstance then makes nothing).
void ZeltoInstallTurtleGraphicsMaker( const ZeltoTurtleGraphicsMaker_t *pMaker );
