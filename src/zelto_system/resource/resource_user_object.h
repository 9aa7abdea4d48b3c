// The host object a per-resource record can hold (its user value): told when the resource has been reloaded.
#pragma once

class IZeltoResourceUserObject
{
public:
	virtual void OnResourceReloaded() = 0;

protected:
	~IZeltoResourceUserObject() = default;
};
