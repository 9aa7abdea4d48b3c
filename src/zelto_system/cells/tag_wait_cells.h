// The tag wait cells: a cursor entering "Wait For Cursors With Tag" waits until no other yielded cursor of its
// instance carries a tag (optionally killing those cursors first, optionally taking the tag itself when it goes on);
// a cursor entering a "Cursor Queue" goes on only while fewer than the queue's number of other yielded cursors carry
// the queue's own tag, takes that tag for as long as it stays in the frame it passed the queue in, and otherwise
// waits its turn.
//
// Rules to keep:
//  - only yielded cursors are counted, never the checking cursor itself: a cursor that is running (the caller of a
//    nested run) holds no place;
//  - a waiting cursor observes every tagged cursor it had to wait for and checks again on each result they post (a
//    completion, or OngoingNotify when a tag of theirs goes), so waiters are released in the order they registered,
//    one per free place: the first to find room takes the tag at once, while its own resume is still pending, and
//    the waiters after it count it;
//  - a cursor turned away because enough cursors wait already just leaves its frame, unreported;
//  - the tag a waiting cursor waits for lives in its cursor state (name and the tag's inner value) and goes with it
//    into saved documents; the observer registrations are the observed cursors' own.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/zelto_symbol.h"

class CZeltoCell_WaitForCursorsWithTagBase : public CZeltoCell_BaseYieldingInflow
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// What a cursor waiting here waits for, kept under "state" in its frame document as "m_TagName" (text) and
	// "m_TagValue" (a typed value).
	struct CursorState_t
	{
		ZeltoSymbol_t m_TagName;
		CZeltoVariant m_TagValue; // the tag's inner value (never itself a variant)
	};

	// A tagged cursor the waiting cursor observes posted a result: the wait is checked again; when it passes the
	// cursor takes the tag (when the cell says so) and resumes Succeeded at m_WaitComplete.
	void OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubjectCursorID, ZeltoCursorExecResult_t nResult ) const override;
	void *CreateCursorState() const override;
	void DestroyCursorState( void *pState ) const override;
	bool SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const override;
	bool LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const override;

	// ---- The tag-wait operations, in slot order ----

	// How many other yielded cursors may carry the tag while a cursor still goes on (default 0).
	virtual int32_t GetOtherCursorsAllowedToRun() const;
	// Whether a cursor that goes on takes the tag it waited for (default false).
	virtual bool ShouldTagCursorWhenComplete() const;
	// Whether that tag goes when the cursor returns from the frame it took it in (default false).
	virtual bool ShouldRemoveTagWhenOutOfScope() const;

	// ---- The wait ----

	// True when few enough other yielded cursors of the cursor's instance carry the tag; when not and bRegister is
	// set, the cursor observes each of them.
	bool CheckTaggedCursors( CZeltoExecCursor *pCursor, const char *pszTagName, const CZeltoVariant &tagValue, bool bRegister ) const;
	// A cursor arriving with the tag: it goes on at m_WaitComplete in this run, is turned away (leaves its frame), or
	// yields here observing the tagged cursors.
	void WaitForTag( CZeltoExecCursor *pCursor, const char *pszTagName, const CZeltoVariant &tagValue ) const;

	int32_t m_nCursorsAllowedToWait = -1; // waiters beyond this are turned away; -1: any number
	CZelto_ResumePoint m_WaitComplete;     // where a cursor goes on once the wait is over

private:
	// The cursor goes on: it takes the tag when the cell says so.
	void TagWhenComplete( CZeltoExecCursor *pCursor, const char *pszTagName, const CZeltoVariant &tagValue ) const;
};

class CZeltoCell_WaitForCursorsWithTag : public CZeltoCell_WaitForCursorsWithTagBase
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	bool ShouldTagCursorWhenComplete() const override { return m_bTagSelfWhenComplete; }

	bool m_bTagSelfWhenComplete = false; // a cursor that goes on carries the tag (until it removes it or ends)
	ZeltoCursorCancelPriority_t m_nDesiredKillPriority = ZeltoCursorCancelPriority_t::None; // applied to the tagged cursors on arrival
};

class CZeltoCell_CursorQueue : public CZeltoCell_WaitForCursorsWithTagBase
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	// The queue's own tag: "__CursorQueue__" with the cell's node id.
	static constexpr const char *kTagName = "__CursorQueue__";

	int32_t GetOtherCursorsAllowedToRun() const override;
	bool ShouldTagCursorWhenComplete() const override { return true; }
	bool ShouldRemoveTagWhenOutOfScope() const override { return true; }

	int32_t m_nCursorsAllowedToRunParallel = 1; // cursors past the queue at once; 0 or less lets none pass
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_WaitForCursorsWithTagBase );
ZELTO_DECLARE_SCHEMA_CLASS_AS( CZeltoCell_WaitForCursorsWithTagBase::CursorState_t, CZeltoCell_WaitForCursorsWithTagBase_CursorState_t );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_WaitForCursorsWithTag );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_CursorQueue );

// The Wait inflow of each cell.
extern const ZeltoFunctionBinding_t g_CZeltoCell_WaitForCursorsWithTag_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_CursorQueue_Bindings[ 1 ];

// Links the binding node of each cell, then its class node (the cursor-tag unit's initialiser calls it after linking
// the cursor functions).
void ZeltoTagWaitCells_Register();
