// Shared by the conversion, comparison and text tests: one typed value that creates and destroys itself, and a
// host type service that knows a small class tree of handles.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "own_type_service_loader.h"
#include "value_samples.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/type_queries.h"

namespace values_test
{

// A live value of one full type in its own aligned storage.
class TypedValue
{
public:
	explicit TypedValue( const CZeltoValueFullType &type ) : m_Type( type ) { ZeltoInitDefaultValue( m_Type.m_nType, m_Slot.Get() ); }
	explicit TypedValue( ZeltoValueType_t nType ) : TypedValue( CZeltoValueFullType( nType ) ) {}
	~TypedValue() { ZeltoDestroyTypedValue( m_Type, m_Slot.Get() ); }
	TypedValue( const TypedValue & ) = delete;
	TypedValue &operator=( const TypedValue & ) = delete;

	const CZeltoValueFullType &Type() const { return m_Type; }
	void *Get() { return m_Slot.Get(); }
	template <typename T> T &As() { return m_Slot.As<T>(); }
	template <typename T> void Set( const T &value ) { memcpy( m_Slot.Get(), &value, sizeof( T ) ); }
	const char *Text() { return As<CUtlString>().Get(); }
	ZeltoTypedArrayHeader_t *&Block() { return ArrayValue( m_Slot.Get() ); }

private:
	CZeltoValueFullType m_Type;
	Slot m_Slot;
};

// A host's service for one handle kind. Classes: "fake_base" with the derived classes "fake_derived_a" and
// "fake_derived_b". Handles 1, 2 and 3 name live objects of fake_base, fake_derived_a and fake_derived_b; every other
// handle names nothing.
class CHandleClassService final : public IZeltoTypeQueriesForScope
{
public:
	explicit CHandleClassService( ZeltoValueType_t nType ) : IZeltoTypeQueriesForScope( nType ) {}

	static const char *ClassOfHandle( uint64_t nHandle )
	{
		switch ( nHandle )
		{
		case 1:
			return "fake_base";
		case 2:
			return "fake_derived_a";
		case 3:
			return "fake_derived_b";
		default:
			return nullptr;
		}
	}
	static bool IsDerivedFrom( const char *pDerived, const char *pBase )
	{
		if ( !pBase || !pBase[ 0 ] )
			return true;
		if ( !pDerived )
			return false;
		return strcmp( pDerived, pBase ) == 0 || ( strcmp( pBase, "fake_base" ) == 0 && strncmp( pDerived, "fake_derived_", 13 ) == 0 );
	}
	uint64_t HandleAt( const void *pValue ) const
	{
		if ( m_nValueType == ZVAL_LUMORA_PANEL_HANDLE )
		{
			uint64_t n;
			memcpy( &n, pValue, sizeof( n ) );
			return n;
		}
		uint32_t n;
		memcpy( &n, pValue, sizeof( n ) );
		return n;
	}

	ZeltoValueType_t GetValueType() const override { return ZeltoValueType_t( m_nValueType ); }
	void OnRegistered() override {}
	bool IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const override
	{
		m_Calls.push_back( "IsTypeAssignable" );
		return IsDerivedFrom( from.GetName().String(), to.GetName().String() );
	}
	bool IsValueOfType( const CZeltoValueFullType &, const void *pValue, const CZeltoValueFullType &desired ) const override
	{
		m_Calls.push_back( "IsValueOfType" );
		const char *pClass = ClassOfHandle( HandleAt( pValue ) );
		return pClass && IsDerivedFrom( pClass, desired.GetName().String() );
	}
	bool IsValueValid( const CZeltoValueFullType &, const void *pValue ) const override
	{
		m_Calls.push_back( "IsValueValid" );
		return ClassOfHandle( HandleAt( pValue ) ) != nullptr;
	}
	CZeltoValueFullType GetParentType( const CZeltoValueFullType & ) const override { return CZeltoValueFullType(); }
	CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const override
	{
		const char *pClass = ClassOfHandle( HandleAt( pValue ) );
		return pClass ? CZeltoValueFullType( type.m_nType, pClass ) : type;
	}
	void EnumerateTypes( CUtlLeanVector<CZeltoValueFullType> &, CUtlVector<uint32_t> * ) const override {}

	mutable std::vector<std::string> m_Calls;
};

// A domain scope loader whose table holds the class services of entity, test and panel handles (the test handles'
// one ahead of the module's own).
struct HandleServicesFixture : ::testing::Test
{
	HandleServicesFixture()
	{
		m_EHandles.LinkRegistration();
		m_TestHandles.LinkRegistration();
		m_PanelHandles.LinkRegistration();
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
	}
	void ClearCalls()
	{
		m_EHandles.m_Calls.clear();
		m_TestHandles.m_Calls.clear();
		m_PanelHandles.m_Calls.clear();
	}

	CHandleClassService m_EHandles{ ZVAL_EHANDLE };
	CHandleClassService m_TestHandles{ ZVAL_TEST_HANDLE };
	CHandleClassService m_PanelHandles{ ZVAL_LUMORA_PANEL_HANDLE };
	testkit::OwnTypeServiceLoader m_Loader{ m_TestHandles };
};

} // namespace values_test
