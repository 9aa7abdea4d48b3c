// CZeltoModuleRegistrationHook<T>: the link of a module-wide registration list of T, one list per T, newest first.
//
// Rules to keep:
//  - objects are linked from their unit's initialiser (in the module initialiser's order), never by static
//    constructors, so the order of a list never depends on the order of static construction across files;
//  - the list is walked from the head: the object linked last comes first;
//  - an object linked twice stays where it was; an object that goes away leaves its list, so the list never holds a
//    dangling link;
//  - no lock: lists are built while the module initialises and only read afterwards.
#pragma once

template <typename T> class CZeltoModuleRegistrationHook
{
public:
	// The object linked last, or null while the list is empty.
	static T *GetRegistrationListHead() { return AsObject( s_pHead ); }
	// The object linked before this one, or null at the end of the list (and for an object not linked).
	T *GetNextRegistration() const { return AsObject( m_pNextRegistration ); }

	bool IsRegistrationLinked() const
	{
		for ( const CZeltoModuleRegistrationHook *p = s_pHead; p; p = p->m_pNextRegistration )
		{
			if ( p == this )
				return true;
		}
		return false;
	}

	// Links the object at the head of its list, unless it is in the list already.
	void LinkRegistration()
	{
		if ( IsRegistrationLinked() )
			return;
		m_pNextRegistration = s_pHead;
		s_pHead = this;
	}

protected:
	constexpr CZeltoModuleRegistrationHook() = default;
	~CZeltoModuleRegistrationHook() { UnlinkRegistration(); }
	CZeltoModuleRegistrationHook( const CZeltoModuleRegistrationHook & ) = delete;
	CZeltoModuleRegistrationHook &operator=( const CZeltoModuleRegistrationHook & ) = delete;

private:
	// Links are kept as hook pointers: converting to T is only done for objects that are alive.
	static T *AsObject( CZeltoModuleRegistrationHook *p ) { return static_cast<T *>( p ); }

	void UnlinkRegistration()
	{
		for ( CZeltoModuleRegistrationHook **pp = &s_pHead; *pp; pp = &( *pp )->m_pNextRegistration )
		{
			if ( *pp == this )
			{
				*pp = m_pNextRegistration;
				m_pNextRegistration = nullptr;
				return;
			}
		}
	}

	CZeltoModuleRegistrationHook *m_pNextRegistration = nullptr;
	static inline CZeltoModuleRegistrationHook *s_pHead = nullptr;
};
