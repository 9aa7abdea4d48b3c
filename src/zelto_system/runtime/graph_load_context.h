// CZeltoGraphLoadContext: what an instance is initialised from besides its definition: one document of variable
// values per keys source (null: none), the document load context that reads them, and the errors met, one per scope
// (a scope per variable being read).
//
// Rules to keep:
//  - the object is registered on its load context under "IZeltoGraphLoadErrorReporter" while it lives, so code
//    running inside a transfer can find it by name;
//  - each scope keeps only its last error; errors outside every scope are dropped.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_transfer.h"
#include "foundation/documents/ov3membername.h"
#include "foundation/utlvector.h"
#include "zelto_system/graphdef/data_records.h"

class Orvane3;

#define ZELTO_GRAPH_LOAD_ERROR_REPORTER_INTERFACE "IZeltoGraphLoadErrorReporter"

class IZeltoGraphLoadErrorReporter
{
public:
	virtual void PushScope( const COV3MemberName &key ) = 0;
	virtual void ReportError( const char *pszText ) = 0;
	virtual void PopScope() = 0;

protected:
	~IZeltoGraphLoadErrorReporter() = default;
};

class CZeltoGraphLoadContext final : public IZeltoGraphLoadErrorReporter
{
public:
	// Over a load context of its own.
	CZeltoGraphLoadContext();
	// Over the caller's load context (not owned; the caller registers the reporter where it wants one).
	explicit CZeltoGraphLoadContext( COV3TransferLoadContext &loadContext );
	~CZeltoGraphLoadContext();
	CZeltoGraphLoadContext( const CZeltoGraphLoadContext & ) = delete;
	CZeltoGraphLoadContext &operator=( const CZeltoGraphLoadContext & ) = delete;

	void PushScope( const COV3MemberName &key ) override;
	void ReportError( const char *pszText ) override;
	void PopScope() override;

	COV3TransferLoadContext &GetLoadContext() { return *m_pLoadContext; }
	// The document of a keys source (not owned), or null.
	const Orvane3 *GetDocument( ZeltoVariableKeysSource_t nSource ) const;
	void SetDocument( ZeltoVariableKeysSource_t nSource, const Orvane3 *pDocument );
	// The errors by scope (a table keyed by the scope names), null before the first one.
	const Orvane3 *GetErrors() const { return m_pErrors; }
	int GetScopeDepth() const { return m_Scopes.Count(); }

private:
	COV3TransferLoadContext m_OwnLoadContext; // in use unless the caller gave one
	COV3TransferLoadContext *m_pLoadContext;
	const Orvane3 *m_pDocuments[ int( ZeltoVariableKeysSource_t::COUNT ) ] = {};
	CUtlVector<COV3MemberName> m_Scopes;
	Orvane3 *m_pErrors = nullptr;
};
