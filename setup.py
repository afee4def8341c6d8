"""Builds the extension hopwise._hopwise with the project's own CMake: the library and the module are compiled as
for `cmake --build`, then the module is put into the package. Everything else is in pyproject.toml."""

import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        os.makedirs(build, exist_ok=True)
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DHOPWISE_PYTHON=ON",
                        "-DHOPWISE_TESTS=OFF", "-DHOPWISE_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                       check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(8, os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", build, "--target", "hopwise_python", "-j", jobs], check=True)
        built = os.path.join(build, "python", "hopwise")
        module = next(name for name in os.listdir(built) if name.startswith("_hopwise.") and name.endswith(".so"))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(built, module), target)


setup(ext_modules=[Extension("hopwise._hopwise", sources=[])], cmdclass={"build_ext": CMakeBuild})
