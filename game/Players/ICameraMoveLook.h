#pragma once
// Anything the camera can ride behind: characters, bodies, guns, bullets and route stops.

namespace engine {
class Transform;
}

namespace Players {

class ICameraMoveLook {
public:
    virtual ~ICameraMoveLook() = default;
    /// The transform a camera follows and looks along; nullptr when the scene left it unset.
    virtual engine::Transform* MoveLook() = 0;
};

}  // namespace Players
