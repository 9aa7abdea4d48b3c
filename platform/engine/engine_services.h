// Stand-ins for the engine services a host hands the module at connect time. Each service lives in its own file.
#pragma once
