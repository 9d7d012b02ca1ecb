// dlib's frontal-face detector as dlib serializes it, made at build time (model/main.cpp):
// deserializing these bytes gives the detector dlib's get_frontal_face_detector() builds, in
// milliseconds instead of most of a second.
#pragma once

#include <cstddef>

namespace show {

extern const std::size_t kFrontalFaceModelSize;
extern const unsigned char kFrontalFaceModel[];

}  // namespace show
