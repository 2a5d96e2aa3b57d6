#version 120

uniform sampler2D texture;

// Red tint that keeps the picture's light and shade.
void main()
{
    vec4 pixel = texture2D(texture, gl_TexCoord[0].xy);
    float light = dot(pixel.rgb, vec3(0.299, 0.587, 0.114));
    vec3 tinted = vec3(0.35 + 0.65 * light, 0.15 * light, 0.12 * light) * 1.4;
    gl_FragColor = vec4(clamp(tinted, 0.0, 1.0), pixel.a) * gl_Color;
}
