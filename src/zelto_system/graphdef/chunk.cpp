// Chunks and the records inside them (register records, debug records; instructions: instruction.cpp): their
// members (reflected: schema descriptions, element accessors and documents, in field order). Loading checks one
// index: a register record must name its own position. Every other index is the post-load pass's business.
#include "zelto_system/graphdef/chunk.h"

#include "zelto_system/values/reflected_class.h"

template <> struct ZeltoReflection<CZelto_RegisterInfo> : ZeltoRecordReflection<CZelto_RegisterInfo>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_nReg ), ZELTO_MEMBER( m_Type ), ZELTO_MEMBER( m_OriginName ), ZELTO_MEMBER( m_nWrittenByInstruction ),
			ZELTO_MEMBER( m_nLastReadByInstruction ) };
	}
};

template <> struct ZeltoReflection<CZelto_InstructionDebug> : ZeltoRecordReflection<CZelto_InstructionDebug>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nFlowNodeID ), ZELTO_MEMBER( m_nValueNodeID ), ZELTO_MEMBER( m_SequencePointName ) }; }
};

template <> struct ZeltoReflection<CZelto_Chunk> : ZeltoRecordReflection<CZelto_Chunk>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Instructions ), ZELTO_MEMBER( m_Registers ), ZELTO_MEMBER( m_InstructionDebugInfos ) }; }

	// Registers are looked up by position and placed by number: a record of another number would place a register
	// where another one lives, or outside the frame. Such a chunk fails the load.
	static void AfterLoad( CZelto_Chunk &chunk, COV3TransferLoadContext &context )
	{
		static constexpr COV3MemberName kRegisters = std::get<1>( Members() ).m_Name;
		for ( int i = 0; i < chunk.m_Registers.Count(); ++i )
		{
			if ( chunk.m_Registers[ i ].m_nReg == i )
				continue;
			context.PushMemberName( kRegisters );
			context.PushArrayIndex( i );
			context.ReportError( "Register record %d names register %d; each record must name its own position", i, int( chunk.m_Registers[ i ].m_nReg ) );
			context.PopPath();
			context.PopPath();
		}
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( CZelto_RegisterInfo )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_InstructionDebug )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_Chunk )
