// GameTime_t: a time on a game clock, in 32-bit float seconds. Documents carry it as a double, converted through the
// transfer context's game-time interfaces (a host maps its clocks there); the interfaces are required.
#pragma once

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class Orvane3;
struct COV3MemberName;

struct GameTime_t
{
	float m_Value = 0.0f;

	bool operator==( const GameTime_t & ) const = default;
};

static_assert( sizeof( GameTime_t ) == 4 );

// Adds the member: the time converted by the context's game-time save interface, as a double; without the interface
// the member is null and "Missing required transfer interface: %s" is reported.
void ZeltoAddMemberGameTime( COV3TransferSaveContext &context, const COV3MemberName &name, const GameTime_t &time );
// Reads the node as a double converted by the context's game-time load interface; without the interface the time
// keeps its value and the missing interface is reported.
void ZeltoReadGameTime( COV3TransferLoadContext &context, const Orvane3 &node, GameTime_t &time );
