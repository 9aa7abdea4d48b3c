// Fake entities: the test domains' stand-ins for game objects. Each has a name, a class and a weak handle in the
// system's handle table, whose full type {ZVAL_TEST_HANDLE, class name} lets graphs and the test handle service
// tell the classes apart. Every fake entity of the process sits in one list until DestroyAll deletes them together.
//
// Rules to keep:
//  - only DestroyAll removes entities; "destroying" one (a test, a graph) only marks it, and it keeps its list entry
//    and its handle, so its handle still resolves (the test handle service calls it invalid);
//  - an entity frees its handle when it is deleted, and only a handle whose record names the entity itself;
//  - the list, the instance count and the handle table are process-wide and unguarded: one driving thread.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/schema_glue.h"

class TestComponent_t
{
public:
	TestComponent_t() : m_ComponentData( "DefaultComponentString" ) {}
	// The schema service's binding of the object's class.
	virtual const SchemaClassInfo_t *GetSchemaClassBinding() const;
	// The component itself for the symbol of "TestComponent_t", else null.
	virtual TestComponent_t *FindComponent( const CGlobalSymbol &name );
	virtual ~TestComponent_t() = default;

	CUtlString m_ComponentData;
};

// Described to the schema service with its one field; its callback answers the class binding through the object.
ZELTO_DECLARE_SCHEMA_CLASS( TestComponent_t );

class FakeEntity_t
{
public:
	FakeEntity_t();
	FakeEntity_t( const FakeEntity_t & ) = delete;
	FakeEntity_t &operator=( const FakeEntity_t & ) = delete;

	// The class name the entity's handle type carries: empty for the plain class.
	virtual const char *GetClassName() const { return ""; }
	// Frees the entity's handle.
	virtual ~FakeEntity_t();
	// The component of that name (a case-insensitive symbol), or null.
	virtual TestComponent_t *FindComponent( const CGlobalSymbol & ) { return nullptr; }

	uint32_t m_nHandle;                 // ZELTO_WEAK_HANDLE_INVALID until one is allocated
	CUtlString m_Name;
	CUtlString m_ClassName;             // as the creator spelled it, also when it names no class
	bool m_bDestroyed = false;
	void *m_pTargetObject = nullptr;    // what the test domain resolves the entity's handle to
	bool m_bBasicFunctionCalled = false;
	float m_flTestValue = 3.0f;

	// Live fake entities of all classes.
	static int32_t s_InstanceCount;
};

class FakeEntityDerivedA_t : public FakeEntity_t
{
public:
	const char *GetClassName() const override { return "fake_derived_a"; }
	TestComponent_t *FindComponent( const CGlobalSymbol &name ) override { return m_Component.FindComponent( name ); }

	TestComponent_t m_Component;
};

class FakeEntityDerivedB_t : public FakeEntityDerivedA_t
{
public:
	const char *GetClassName() const override { return "fake_derived_b"; }
};

// The plain test-handle type: ZVAL_TEST_HANDLE without class name (every fake entity resolves as it).
const CZeltoValueFullType &ZeltoPlainTestHandleType();

// Every fake entity, in creation order (an entity's list index is its position).
CUtlVector<FakeEntity_t *> &ZeltoFakeEntityList();

// A new entity of the class named ("fake_derived_a", "fake_derived_b", ignoring case; anything else is the plain
// class) with a new handle, appended to the list; prints "CreateFakeEntity( ... )". Its handle (invalid when the
// table had none to give, or there is no table).
uint32_t ZeltoCreateFakeEntity( const char *pszClassName, const char *pszName, void *pTargetObject );
// Deletes every fake entity and empties the list, then checks that no entity and no handle is left.
void ZeltoDestroyAllFakeEntities();
// The entity a handle names (destroyed-marked ones included), or null.
FakeEntity_t *ZeltoResolveFakeEntity( uint32_t nHandle );

// The fake-entity unit's initialiser: the empty list, the test handle service on the type-service list, and the
// fake entities' function tables (fake_entity_api.h).
void ZeltoFakeEntities_StaticInit();
