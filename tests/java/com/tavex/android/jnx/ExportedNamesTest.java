package com.tavex.android.jnx;

import static java.util.stream.Collectors.toList;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;

import java.lang.invoke.MethodType;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import org.junit.Test;

/**
 * Holds the natives that each library's classes declare against the names that the library
 * exports: libdocsight's, libXQpx's, libfieldharvest's and libharvestocr's, each with a jar of its
 * own.
 */
public class ExportedNamesTest {
  private static final List<String> LIBRARIES =
      List.of("docsight", "xqpx", "fieldharvest", "harvestocr");

  @Test
  public void everyNativeIsExportedAndEveryExportIsDeclared() throws Exception {
    for (String library : LIBRARIES) {
      Set<String> declared = declaredNames(library);
      Set<String> exported = exportedNames(library);
      // The pixel conversions are plain functions under JNI-like names.
      exported.removeIf(name -> !name.startsWith("Java_") || name.contains("_cvMat"));

      assertFalse(library, declared.isEmpty());
      assertEquals(
          library + ": declared but not exported", Set.of(), difference(declared, exported));
      assertEquals(
          library + ": exported but not declared", Set.of(), difference(exported, declared));
    }
  }

  @Test
  public void nothingOfTheLibrariesWeUseIsExported() throws Exception {
    for (String library : LIBRARIES) {
      Set<String> foreign = exportedNames(library);
      foreign.removeIf(name -> !name.matches("(_Z(T.)?N?K?(St|2cv|5boost)|Android|__android).*"));
      assertEquals(library, Set.of(), foreign);
    }
  }

  private static Set<String> difference(Set<String> names, Set<String> others) {
    Set<String> rest = new TreeSet<>(names);
    rest.removeAll(others);
    return rest;
  }

  private static Set<String> exportedNames(String library) throws Exception {
    ProcessBuilder command = new ProcessBuilder(System.getProperty("docsight.nm"), "--dynamic",
        "--defined-only", System.getProperty(library + ".library"));
    command.environment().remove("LD_PRELOAD");
    Process lister = command.start();
    String listing = new String(lister.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertEquals(0, lister.waitFor());
    Set<String> names = new TreeSet<>();
    listing.lines().forEach(line -> names.add(line.substring(line.lastIndexOf(' ') + 1)));
    return names;
  }

  private static Set<String> declaredNames(String library) throws Exception {
    Set<String> names = new TreeSet<>();
    try (JarFile jar = new JarFile(System.getProperty(library + ".jar"))) {
      for (JarEntry entry : Collections.list(jar.entries())) {
        if (entry.getName().endsWith(".class")) {
          // Initialising the class also proves that its natives find their fields and methods.
          addNatives(Class.forName(entry.getName().replace(".class", "").replace('/', '.')), names);
        }
      }
    }
    return names;
  }

  private static void addNatives(Class<?> type, Set<String> names) {
    List<Method> natives = Arrays.stream(type.getDeclaredMethods())
                               .filter(method -> Modifier.isNative(method.getModifiers()))
                               .collect(toList());
    for (Method method : natives) {
      String name = "Java_" + mangle(type.getName()) + "_" + mangle(method.getName());
      if (natives.stream().filter(other -> other.getName().equals(method.getName())).count() > 1) {
        String signature = MethodType.methodType(void.class, method.getParameterTypes())
                               .toMethodDescriptorString();
        name += "__" + mangle(signature.substring(1, signature.indexOf(')')));
      }
      names.add(name);
    }
  }

  private static String mangle(String name) {
    return name.replace("_", "_1")
        .replace(";", "_2")
        .replace("[", "_3")
        .replace("$", "_00024")
        .replaceAll("[./]", "_");
  }
}
