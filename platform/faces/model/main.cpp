// Writes the frontal-face detector's model as a C++ source file of bytes, at build time.
//
// dlib ships the model in its header as compressed base64 text, and undoing that takes about
// 0.6 s of CPU (several seconds on a busy machine) every time a detector is made: far more
// than a first picture waits for its faces. The program carries the bytes as dlib serializes
// the detector, which load in a few milliseconds.
//
//   make_face_model OUT.cpp
#include <cstdio>
#include <fstream>
#include <string>

#include <dlib/assert.h>
#include <dlib/test_for_odr_violations.h>
#undef DLIB_USE_BLAS
#undef DLIB_USE_LAPACK

#include <dlib/image_processing/frontal_face_detector.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_face_model OUT.cpp\n");
    return 2;
  }
  const std::string model = dlib::get_serialized_frontal_faces();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Made by make_face_model from dlib's frontal-face detector: do not edit.\n"
         "#include \"platform/faces/FrontalFaceModel.h\"\n\n"
         "namespace show {\n\n"
         "const std::size_t kFrontalFaceModelSize = "
      << model.size()
      << ";\n"
         "const unsigned char kFrontalFaceModel[] = {";
  for (std::size_t i = 0; i < model.size(); ++i)
    out << (i % 24 ? "" : "\n") << unsigned(static_cast<unsigned char>(model[i])) << ',';
  out << "\n};\n\n}  // namespace show\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_face_model: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
